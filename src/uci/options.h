// The engine options: one table, each option declared once, from which the
// UCI "option" lines and "setoption", XBoard's "feature option=" and
// "option NAME=VALUE", the configuration file's keys, the environment's
// variables and the command line's switches are all read.
#pragma once

#include <span>
#include <string>
#include <vector>

// ---------------------------------------------------------------- constants

enum OptionKind { OPTION_SPIN, OPTION_CHECK, OPTION_FILE, OPTION_PATH, OPTION_BUTTON };

// Which front ends offer an option by its name.
constexpr unsigned OFFER_UCI = 1, OFFER_XBOARD = 2, OFFER_BOTH = OFFER_UCI | OFFER_XBOARD;

// ---------------------------------------------------------------- records

// One way a start-up source sets what an option holds. A number goes to
// `number`, or through `take` when setting it means more than storing it;
// a word goes to `text`.
struct StartupKey {
  const char *file;    // key in Caldrix.cfg, or null
  const char *env;     // environment variable, or null
  const char *sw;      // command-line switch ("HASH", "BOOK="), or null
  int *number;
  void (*take)(int value);
  char *text;
  bool equals;         // a "=" may stand before the switch's number
  const char *help;    // the command-line help line of a switch added since
};

// An engine option. Spin and check options show `value()` as their
// default and put a new value in force with `apply`; file and path options
// hold a name in `text` (NAME_SIZE characters) and call `load` after it
// changed; a button calls `load`.
struct EngineOption {
  const char *name;        // as both protocols spell it; UCI matches it in any case
  OptionKind kind;
  unsigned offered;        // OFFER_UCI, OFFER_XBOARD or both
  const char *xboard_own;  // the command XBoard sets it with instead, or null
  int min;
  int (*max)();            // a function: the most threads depends on the machine
  int (*value)();
  void (*apply)(long long value);
  char *text;
  void (*load)();
  // UCI's answer to a value it refuses, printf-style with the name, min and
  // max as arguments; null for the usual one of the kind.
  const char *refusal;
  bool nearest;            // any number is taken, `apply` rounds it to what can be had
  const char *confirm;     // UCI's answer to a change, with value(); or null
  StartupKey keys[2];
};

// ---------------------------------------------------------------- globals

// Which settings start-up loaded (configuration file, personality, book), in
// one line that each protocol's handshake tells the front end: a GUI starts
// the engine in a directory of its own, and the console lines that say it
// never reach its user. Empty until start-up has run.
extern std::string SettingsReport;

// ---------------------------------------------------------------- functions

// The table, in the order UCI lists the options and XBoard offers its share.
std::span<const EngineOption> EngineOptions();

// One "option" line per UCI option, each showing the setting in force.
void PrintOptions();
// "setoption" with the words after it: name N... [value V...].
void SetOption(const std::vector<std::string> &words);
// The option of that name in the table, in any case when `anycase`; null
// when there is none.
const EngineOption *FindOption(const std::string &name, bool anycase);
// A whole decimal number with an optional sign, as the protocol's numbers
// are written; false for anything else.
bool ReadInteger(const std::string &text, long long *value);

// The UCI options: what the engine offers a front end, and setting them.
#pragma once

#include <string>
#include <vector>

// ---------------------------------------------------------------- constants

// ---------------------------------------------------------------- functions

// One "option" line per option, each showing the setting in force.
void PrintOptions();
// "setoption" with the words after it: name N... [value V...].
void SetOption(const std::vector<std::string> &words);
// A whole decimal number with an optional sign, as the protocol's numbers
// are written; false for anything else.
bool ReadInteger(const std::string &text, long long *value);

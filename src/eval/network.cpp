// The network in force, the EvalFile loader and the accumulator stack.
#include "eval/network.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "pers/pers.h"

char EVAL_FILE[NAME_SIZE] = "none";
int EvalFileInUse = 0;
const NnueNetwork *NetworkActive = nullptr;
unsigned NetworkVersion = 1;

namespace {

// The network EvalFile loaded, and the name it was loaded from: a refused
// file puts this name back into EVAL_FILE.
std::unique_ptr<NnueNetwork> FileNetwork;
char FileNetworkName[NAME_SIZE] = "none";

// "none" may come with the directory of Caldrix.cfg before it.
bool NamesNoFile(const char *name) {
  const char *slash = std::strrchr(name, '/');
  return name[0] == '\0' || strcasecmp(slash ? slash + 1 : name, "none") == 0;
}

// The build's own network, read once; null when the build has none.
const NnueNetwork *EmbeddedNetwork() {
  static const NnueNetwork *net = [] () -> const NnueNetwork * {
    if (EMBEDDED_NETWORK_SIZE == 0) return nullptr;
    static auto parsed = std::make_unique<NnueNetwork>();
    std::string error;
    if (!NnueParse(EMBEDDED_NETWORK_BYTES, EMBEDDED_NETWORK_SIZE, parsed.get(), &error)) {
      // The build checks nothing of the file it embeds; a unit test does.
      printf("built-in network refused: %s\n", error.c_str());
      return nullptr;
    }
    return parsed.get();
  }();
  return net;
}

}  // namespace

void UpdateNetworkInForce() {
  const NnueNetwork *next = EvalFileInUse && FileNetwork ? FileNetwork.get()
                            : PERSON_ON(use_network)     ? EmbeddedNetwork()
                                                         : nullptr;
  if (next != NetworkActive) {
    NetworkActive = next;
    ++NetworkVersion;
  }
}

void LoadEvalFile() {
  if (NamesNoFile(EVAL_FILE)) {
    FileNetwork.reset();
    std::snprintf(FileNetworkName, sizeof FileNetworkName, "none");
    EvalFileInUse = 0;
    ++NetworkVersion;
    UpdateNetworkInForce();
    return;
  }
  auto net = std::make_unique<NnueNetwork>();
  std::string error;
  if (!NnueLoadFile(EVAL_FILE, net.get(), &error)) {
    std::snprintf(EVAL_FILE, sizeof EVAL_FILE, "%s", FileNetworkName);
    printf("EvalFile refused: %s; the evaluation stays as it was (%s)\n", error.c_str(),
           NetworkInForceName());
    return;
  }
  FileNetwork = std::move(net);
  std::snprintf(FileNetworkName, sizeof FileNetworkName, "%s", EVAL_FILE);
  EvalFileInUse = 1;
  // The new network may sit where the old one did.
  ++NetworkVersion;
  UpdateNetworkInForce();
  printf("EvalFile %s loaded: %d hidden units, the network evaluates\n", EVAL_FILE,
         FileNetwork->hidden);
}

const char *NetworkInForceName() {
  UpdateNetworkInForce();
  if (!NetworkActive) return "hand-written evaluation";
  if (NetworkActive == FileNetwork.get()) return FileNetworkName;
  return "built-in network";
}

void NetworkAllocate(NetworkState &ns) {
  if (ns.entries) return;
  ns.entries = new NetworkEntry[NETWORK_STACK_SIZE];
  ns.entries[0].computed = false;
  ns.top = 0;
  ns.lost = 0;
}

void NetworkFree(NetworkState &ns) {
  delete[] ns.entries;
  ns.entries = nullptr;
}

void NetworkReset(NetworkState &ns) {
  ns.top = 0;
  ns.lost = 0;
  if (ns.entries) ns.entries[0].computed = false;
}

int NetworkScore(EvalState &es, const NnueNetwork &net, const Board &b) {
  NetworkState &ns = es.network;
  if (!ns.entries) NetworkAllocate(ns);
  NetworkEntry *const e = ns.entries;
  if (ns.version != NetworkVersion) {
    for (int i = 0; i <= ns.top; i++) e[i].computed = false;
    ns.version = NetworkVersion;
  }
  const int path = NnueBestPath();
  NetworkEntry &top = e[ns.top];
  if (ns.always_refresh) {
    NnueRefresh(net, b, &top.acc, path);
    top.computed = false;
  } else if (!top.computed || top.key != b.key) {
    // Back to the last computed entry, along entries that follow each other.
    int base = ns.top;
    bool linked = top.key == b.key;
    while (linked && !e[base].computed) {
      if (base == 0 || e[base - 1].key != e[base].from) linked = false;
      else --base;
    }
    if (linked) {
      for (int i = base + 1; i <= ns.top; i++) {
        NnueApply(net, e[i - 1].acc, e[i].change, &e[i].acc, path);
        e[i].computed = true;
      }
    } else {
      NnueRefresh(net, b, &top.acc, path);
      top.key = b.key;
      top.computed = true;
    }
  }
  return NnueEvaluate(net, top.acc, b.side, path);
}

#pragma once
// How the program was started, as the start-up leaves it for the rest of the run (a component of the run
// time). The kelvane executable sets `launcher` before its entry call; an entry call made by other code
// (a test, a program that links the libraries) leaves it off.

namespace shell {

struct StartFlags {
  bool launcher = false;
};

}  // namespace shell

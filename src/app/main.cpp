// kelvane: the program's entry call.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Kelvane! %s\n", KV_VERSION);
      return 0;
    }
  }
  std::fprintf(stderr, "usage: kelvane --version\n");
  return 1;
}

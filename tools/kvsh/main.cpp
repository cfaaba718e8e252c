// kvsh: a developer's shell over the run time (not part of the product).
#include <cstdio>

int main(int argc, char** argv) {
  (void)argv;
  if (argc < 2) {
    std::fprintf(stderr, "usage: kvsh eval 'EXPR' | run FILE | sql 'STATEMENT' --dir FOLDER\n");
    return 1;
  }
  std::fprintf(stderr, "kvsh: not built yet\n");
  return 1;
}

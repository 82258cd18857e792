// The process entry. The engine's start-up takes over from here.
#include <cstdio>

int main(int, char**) {
    std::fprintf(stderr, "corvella: the engine is not built yet\n");
    return 1;
}

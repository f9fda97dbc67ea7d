#include <cstdio>

int main(int argc, char** argv) {
    std::fprintf(stderr, "usage: backoffice-cli <command>\n");
    return 2;
}

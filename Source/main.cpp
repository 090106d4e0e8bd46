// Quillet's program entry. The application shell (start-up, menus, the editor
// window) is not built yet; until it is, the program says so and exits.

#include <cstdio>

int main() {
    std::puts("Quillet: the foundation is built, but the editor window arrives with the application shell.\n"
              "There is nothing to run yet; `make test` exercises what exists.");
    return 0;
}

/*
 * Process entry point: runs the program and returns its result as exit status.
 */
#include "shell/startup.h"

int main() {
    return brisko::program_run();
}

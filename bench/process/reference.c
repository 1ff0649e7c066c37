/* The floor for a whole-process calculation: a program that reads its standard input and
 * writes one line, and does nothing else. bench/process_times.sh times grossup-cli calc against it. */
#include <stdio.h>
#include <unistd.h>

int main(void) {
    char buf[65536];
    size_t total = 0;
    ssize_t n;
    while ((n = read(0, buf, sizeof buf)) > 0)
        total += (size_t)n;
    printf("{\"bytes\": %zu}\n", total);
    return 0;
}

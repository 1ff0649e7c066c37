/* The floor for a whole-process calculation: a program that reads its input (the file named as
 * its argument, else standard input) and writes one line, and does nothing else.
 * bench/process_times.sh times grossup-cli calc --input FILE against it. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
    char buf[65536];
    size_t total = 0;
    ssize_t n;
    int fd = 0;
    if (argc > 1 && (fd = open(argv[1], O_RDONLY)) < 0) {
        perror(argv[1]);
        return 2;
    }
    while ((n = read(fd, buf, sizeof buf)) > 0)
        total += (size_t)n;
    printf("{\"bytes\": %zu}\n", total);
    return 0;
}

/* A client linked without PIE: its code is mapped at a fixed address below
   0x10000000, so its mappings have names with leading zeros in maps. Marks
   itself as the app does, says "ready" and waits until its standard input
   closes. */
#include <stdio.h>
#include <sys/prctl.h>

int main(void)
{
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    printf("ready\n");
    fflush(stdout);
    while (getchar() != EOF) {
    }
    return 0;
}

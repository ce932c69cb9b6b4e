// A program that does nothing until it is terminated; copied under other names by the tests.
#include <windows.h>

int main()
{
    for (;;)
        Sleep(INFINITE);
}

#include "clock/Startup.h"

int main(int argc, char *argv[])
{
    return runRestiqAlarm(argc, argv);
}

#include "driver/driver.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandTail, int)
{
    return RunProgram(instance, commandTail);
}

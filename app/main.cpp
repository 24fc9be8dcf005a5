/*
 * Hands the command line to AppMain::run and returns its result unchanged.
 */
#include "app/assembly/AppMain.h"

int main(int argc, char** argv)
{
    return AppMain::run(argc, argv);
}

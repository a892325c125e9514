/*
 * Entry point of the host: all work, and the exit code, come from app::process_entry.
 */
#include "app/run_host.h"

int main(int argc, char** argv)
{
    return norvane::app::process_entry(argc, argv);
}

// Kelvrin: the MIB compiler. One instance per desktop; "Kelvrin <file> -c" compiles a MIB file,
// "Kelvrin <file> -e" opens it, also when handed to the instance that runs already.
#include <mib/workbench/ui/StartUp.h>

int main(int argc, char** argv)
{
    return kelvrin::KelvrinMain(argc, argv);
}

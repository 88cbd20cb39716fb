// The MIB browser.
#include "BrowserStartUp.h"

int main(int argc, char** argv)
{
    return maskell::MaskellMain(argc, argv);
}

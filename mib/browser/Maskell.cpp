// The MIB browser.
#include <mib/browser/ui/BrowserStartUp.h>

int main(int argc, char** argv)
{
    return maskell::MaskellMain(argc, argv);
}

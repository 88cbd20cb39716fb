// Skylane: configures one wireless access point over SNMPv1.
//   Skylane /I<address> /N<device name> /R<read community> /W<write community>
// With fewer than the four switches a start dialog asks for the address and the communities.
#include <modules/skylane/ui/StartUp.h>

int main(int argc, char** argv)
{
    return skylane::SkylaneMain(argc, argv);
}

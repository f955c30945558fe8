// The program's reindex of one client in a process of its own, for the crash
// tests, which stop it before one of its writes or record them:
//   reindex_peer <data directory, ending in "/"> <client ID>
// Exits 0 when the reindex reports success, 1 when it does not.

#include "app/clientdatabase.h"
#include "app/user.h"
#include "tables/droenv.h"
#include "tests/app/clientmodule.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    if (!LoadEngineAsTheProgramDoes())
        return 2;
    TUser user;
    TDClientDataBase* module = NewClientModule(argv[1], argv[1], user);
    const bool done = module->ReindexClient(argv[2]);
    module->Free();
    return done ? 0 : 1;
}

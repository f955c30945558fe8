#pragma once
// The client data module as the program sets it up for a test: deleted records
// hidden everywhere, its program and data directories, and the settings record
// it reads the current client from. The caller frees it.

#include "app/clientdatabase.h"
#include "app/user.h"
#include "tables/droenv.h"

inline TDClientDataBase* NewClientModule(const String& ProgramDir, const String& DataDir, TUser& User)
{
    TDClientDataBase* module = Construct<TDClientDataBase>(nullptr);
    (new TDaroruEnv(module))->SetDeleted(WordTrue);
    module->ProgramDir = ProgramDir;
    module->DataDir = DataDir;
    module->User = &User;
    return module;
}

#pragma once
// The client data module as the program sets it up for a test: the engine
// library and date format in place first, then the module with deleted
// records hidden everywhere, its program and data directories, and the
// settings record it reads the current client from. The caller frees it.

#include "app/clientdatabase.h"
#include "app/user.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileops.h"
#include "tables/droenv.h"
#include "tables/enginelibrary.h"

// Loads the engine library from the program's directory and sets the program's date format;
// whether the library loaded.
inline bool LoadEngineAsTheProgramDoes()
{
    SetXbeLibraryDir(ProgramDir());
    LoadDLL();
    ShortDateFormat = "mm/dd/yyyy";
    DateSeparator = '/';
    return XbeLoaded();
}

inline TDClientDataBase* NewClientModule(const String& ProgramDir, const String& DataDir, TUser& User)
{
    TDClientDataBase* module = Construct<TDClientDataBase>(nullptr);
    (new TDaroruEnv(module))->SetDeleted(WordTrue);
    module->ProgramDir = ProgramDir;
    module->DataDir = DataDir;
    module->User = &User;
    return module;
}

#include "lang/resources.h"
#include "base/path.h"
#include "base/product.h"
#include "base/system.h"
#include "base/text.h"
#include "lang/language.h"

HMODULE ProgramModule;
HMODULE ResourceModule;

ExtResource::ExtResource() : Loaded(false) {}

ExtResource::~ExtResource() { Unload(); }

void ExtResource::Load(HMODULE programModule, const char* path)
{
    Unload();
    // The language module lies in the folder of the given path, or in the program folder.
    char modulePath[kPathCapacity];
    bool ok = path ? CopyText(modulePath, sizeof modulePath, path) &&
                         ReplaceNameOfPath(modulePath, sizeof modulePath, PRODUCT_LANGUAGE_MODULE)
                   : ModuleSiblingPath(PRODUCT_LANGUAGE_MODULE, modulePath);
    // As a data file: its resources are read, its code (an entry point too) never runs.
    // Whoever could write the program folder could otherwise run code with the rights of
    // the set-up or the uninstall.
    HMODULE module = ok ? LoadLibraryExA(modulePath, NULL, LOAD_LIBRARY_AS_DATAFILE) : NULL;
    if (module) {
        ResourceModule = module;
        Loaded = true;
    } else {
        ResourceModule = programModule;
    }
    ProgramModule = programModule;
}

void ExtResource::UseProgram(HMODULE programModule)
{
    Unload();
    ProgramModule = ResourceModule = programModule;
}

void ExtResource::Unload()
{
    if (!Loaded) return;
    FreeLibrary(ResourceModule);
    ResourceModule = ProgramModule;
    Loaded = false;
}

namespace {
char g_ring[8][kStringCapacity];
int g_ringPosition;
} // namespace

const char* GetString(UINT id)
{
    g_ringPosition = (g_ringPosition + 1) % 8;
    char* buffer = g_ring[g_ringPosition];
    buffer[0] = '\0';
    if (TheLanguage.IsLoaded()) {
        LoadStringA(ProgramModule, id, buffer, kStringCapacity);
    } else if (!LoadStringA(ResourceModule, id, buffer, kStringCapacity)) {
        LoadStringA(ProgramModule, id, buffer, kStringCapacity);
    }
    TheLanguage.TranslateText(buffer, kStringCapacity, buffer, nullptr, TextString);
    return buffer;
}

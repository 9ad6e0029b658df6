#pragma once
// Loads libr213 by path and resolves its four exports, as a host does.
// Shared by the back-office host and the tests that drive the real module.

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "src/host/r213.h"

namespace r213 {

class LoadedModule {
public:
    explicit LoadedModule(const std::string& path) {
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) throw std::runtime_error(std::string("Cannot load the module: ") + dlerror());
        try {
            dbSync = resolve<R213_DBSyncXE>("DBSyncXE");
            setEmpresa = resolve<R213_SetEmpresa>("SetEmpresa");
            openReport = resolve<R213_Ex_F_RControlePreEmbarqueV2>("Ex_F_RControlePreEmbarqueV2");
            libExit = resolve<R213_LibExit>("LibExit");
        } catch (...) {
            dlclose(handle_);
            throw;
        }
    }
    // A host that forgets to call LibExit still gets it before the unload.
    ~LoadedModule() {
        if (!handle_) return;
        exit();
        dlclose(handle_);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // LibExit, once.
    void exit() {
        if (!exited_) libExit();
        exited_ = true;
    }
    // LibExit (if not yet called) and dlclose; returns dlclose's result.
    int unload() {
        exit();
        const int rc = dlclose(handle_);
        handle_ = nullptr;
        return rc;
    }
    // Leaves the module loaded and LibExit uncalled, as a careless host
    // that ends without unloading does.
    void abandon() { handle_ = nullptr; }

    R213_DBSyncXE dbSync = nullptr;
    R213_SetEmpresa setEmpresa = nullptr;
    R213_Ex_F_RControlePreEmbarqueV2 openReport = nullptr;
    R213_LibExit libExit = nullptr;

private:
    template <class F>
    F resolve(const char* name) {
        void* symbol = dlsym(handle_, name);
        if (!symbol) throw std::runtime_error(std::string("The module has no export ") + name);
        return reinterpret_cast<F>(symbol);
    }
    void* handle_ = nullptr;
    bool exited_ = false;
};

}  // namespace r213

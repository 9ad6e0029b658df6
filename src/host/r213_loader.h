#pragma once
// Loads libr213 by path and resolves its four exports, as a host does.
// Shared by the back-office host and the tests that drive the real module.

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/files/host.h"
#include "src/host/r213.h"

namespace r213 {

class LoadedModule {
public:
    explicit LoadedModule(const std::string& path) : library_(std::in_place, path) {
        dbSync_ = resolve<R213_DBSyncXE>("DBSyncXE");
        setEmpresa_ = resolve<R213_SetEmpresa>("SetEmpresa");
        openReport_ = resolve<R213_Ex_F_RControlePreEmbarqueV2>("Ex_F_RControlePreEmbarqueV2");
        libExit_ = resolve<R213_LibExit>("LibExit");
    }
    // A host that forgets to call LibExit still gets it before the unload.
    ~LoadedModule() {
        if (library_) exit();
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // LibExit, once.
    void exit() {
        if (!exited_) libExit();
        exited_ = true;
    }

    // The exports; an error they raise arrives as an exception (on Windows a
    // std::runtime_error holding the message the module gave).
    void dbSync(int32_t a, int32_t b, const char* text) {
        guarded([&] { dbSync_(a, b, text); });
    }
    void setEmpresa(double company) {
        guarded([&] { setEmpresa_(company); });
    }
    void openReport(int32_t a, uint8_t modal) {
        guarded([&] { openReport_(a, modal); });
    }
    void libExit() {
        guarded([&] { libExit_(); });
    }
    // LibExit (if not yet called) and the unload; false when the system refused it.
    bool unload() {
        exit();
        const bool unloaded = library_->unload();
        library_.reset();
        return unloaded;
    }
    // Leaves the module loaded and LibExit uncalled, as a careless host
    // that ends without unloading does.
    void abandon() {
        library_->abandon();
        library_.reset();
    }

private:
    template <class Call>
    static void guarded(Call call) {
        const std::string error = platform::files::callCatchingModuleError(
            [](void* c) { (*static_cast<Call*>(c))(); }, &call);
        if (!error.empty()) throw std::runtime_error(error);
    }
    template <class F>
    F resolve(const char* name) {
        void* symbol = library_->symbol(name);
        if (!symbol) throw std::runtime_error(std::string("The module has no export ") + name);
        return reinterpret_cast<F>(symbol);
    }
    std::optional<platform::files::SharedLibrary> library_;
    R213_DBSyncXE dbSync_ = nullptr;
    R213_SetEmpresa setEmpresa_ = nullptr;
    R213_Ex_F_RControlePreEmbarqueV2 openReport_ = nullptr;
    R213_LibExit libExit_ = nullptr;
    bool exited_ = false;
};

}  // namespace r213

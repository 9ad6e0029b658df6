// A host that ends without unloading the module: it loads libr213.so, opens
// the report screen modeless and leaves, as a careless host would.
// usage: r213_exit_host (host-app|own-app) (libexit|no-libexit) (return|exit) CONNECTION_TEXT

#include <dlfcn.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "src/host/r213.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s (host-app|own-app) (libexit|no-libexit) (return|exit) CONNECTION_TEXT\n", argv[0]);
        return 2;
    }
    std::unique_ptr<QApplication> app;
    if (std::strcmp(argv[1], "host-app") == 0) app = std::make_unique<QApplication>(argc, argv);
    void* module = dlopen(R213_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    auto dbSync = reinterpret_cast<R213_DBSyncXE>(dlsym(module, "DBSyncXE"));
    auto open = reinterpret_cast<R213_Ex_F_RControlePreEmbarqueV2>(dlsym(module, "Ex_F_RControlePreEmbarqueV2"));
    auto libExit = reinterpret_cast<R213_LibExit>(dlsym(module, "LibExit"));
    dbSync(0, 0, argv[4]);
    open(0, 0);
    QCoreApplication::processEvents();
    if (std::strcmp(argv[2], "libexit") == 0) libExit();
    if (std::strcmp(argv[3], "exit") == 0) std::exit(0);  // with the host's application object still alive
    app.reset();
    return 0;  // no dlclose: the module's static objects go at process exit
}

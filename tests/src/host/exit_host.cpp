// A host that ends without unloading the module: it loads libr213.so, opens
// the report screen modeless and leaves, as a careless host would.
// usage: r213_exit_host (host-app|own-app) (libexit|no-libexit) (return|exit) CONNECTION_TEXT

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "src/host/r213_loader.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s (host-app|own-app) (libexit|no-libexit) (return|exit) CONNECTION_TEXT\n", argv[0]);
        return 2;
    }
    std::unique_ptr<QApplication> app;
    if (std::strcmp(argv[1], "host-app") == 0) app = std::make_unique<QApplication>(argc, argv);
    std::optional<r213::LoadedModule> module;
    try {
        module.emplace(R213_MODULE_PATH);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    module->dbSync(0, 0, argv[4]);
    module->openReport(0, 0);
    QCoreApplication::processEvents();
    if (std::strcmp(argv[2], "libexit") == 0) module->exit();
    module->abandon();                                    // no dlclose: the module's static objects go at process exit
    if (std::strcmp(argv[3], "exit") == 0) std::exit(0);  // with the host's application object still alive
    app.reset();
    return 0;
}

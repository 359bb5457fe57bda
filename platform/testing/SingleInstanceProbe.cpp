// A program that holds a single-instance key: prints "first" and then "raised" for every later
// start, or "second" when another copy holds the key. Key: the argument, or the default key
// when none is given. Runs until terminated.
#include "platform/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto instance =
        argc > 1 ? std::make_unique<platform::SingleInstance>(QString::fromLocal8Bit(argv[1]))
                 : std::make_unique<platform::SingleInstance>();
    if (!instance->claim()) {
        std::printf("second\n");
        return 0;
    }
    QObject::connect(instance.get(), &platform::SingleInstance::activationRequested, [] {
        std::printf("raised\n");
        std::fflush(stdout);
    });
    std::printf("first\n");
    std::fflush(stdout);
    return app.exec();
}

// Writes the demo iPod into a folder. Usage: orvane-demo-ipod <folder>
#include "tools/demoipod/DemoIPod.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: orvane-demo-ipod <folder>\n";
        return 2;
    }
    try {
        demoipod::MakeDemoIPod(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "orvane-demo-ipod: " << e.what() << "\n";
        return 1;
    }
    std::cout << "Demo iPod written to " << argv[1] << "\n";
    return 0;
}

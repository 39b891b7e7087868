// A real library for the fuzz targets that reach the catalogue: a catalogue in a temporary
// folder with one root, one clip "A" (60 s, revision 1) and its stills "A-F0" and "A-F1"
// whose files exist, and the agent's services and handlers over it, without a visual model.
#pragma once

#include "AgentServices.h"
#include "TestSupport/TempDir.h"

#include "QuorvCore/Catalogue/Catalogue.h"

#include <memory>

namespace quorv::fuzz {

class FuzzLibrary {
public:
    FuzzLibrary();
    ~FuzzLibrary();

    Catalogue& catalogue() { return *catalogue_; }
    test::AgentServices& services() { return *services_; }
    std::filesystem::path modelFolder() const { return dir_ / "no-model"; }

private:
    test::TempDir dir_;
    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<test::AgentServices> services_;
};

} // namespace quorv::fuzz

// A seeded catalogue (see Catalogue/OrganizationFixture.h: root R available, OFF offline,
// stills whose files hold a text naming them) with the library's agent handler table over
// it, and no visual-search model.
#pragma once

#include "LibraryCalls.h"

#include "QuorvCore/Agent/LibraryHandlers.h"
#include "QuorvCore/Search/RetrievalService.h"

#include "Catalogue/OrganizationFixture.h"

namespace quorv::test {

class AgentLibraryTest : public OrganizationTest {
protected:
    void SetUp() override
    {
        OrganizationTest::SetUp();
        const std::filesystem::path noModel = modelFolder_.path() / "no-model";
        retrieval_ = std::make_unique<RetrievalService>(*catalogue_, RetrievalOptions{noModel});
        handlers_ = QuorvMCP::libraryHandlers(*retrieval_, noModel);
    }

    nlohmann::json call(const std::string& tool, const nlohmann::json& arguments = nlohmann::json::object())
    {
        return callTool(handlers_, tool, arguments);
    }

    TempDir modelFolder_;
    std::unique_ptr<RetrievalService> retrieval_;
    MCPHandlers handlers_;
};

} // namespace quorv::test

// A seeded catalogue (see Catalogue/OrganizationFixture.h: root R available, OFF offline,
// stills whose files hold a text naming them) with the library's agent handler table over
// it, and no visual-search model.
#pragma once

#include "LibraryCalls.h"

#include "AgentServices.h"

#include "Catalogue/OrganizationFixture.h"

namespace quorv::test {

class AgentLibraryTest : public OrganizationTest {
protected:
    void SetUp() override
    {
        OrganizationTest::SetUp();
        services_ = std::make_unique<AgentServices>(*catalogue_, modelFolder_.path() / "no-model");
        handlers_ = services_->handlers;
    }

    nlohmann::json call(const std::string& tool, const nlohmann::json& arguments = nlohmann::json::object())
    {
        return callTool(handlers_, tool, arguments);
    }

    TempDir modelFolder_;
    std::unique_ptr<AgentServices> services_;
    MCPHandlers handlers_;
};

} // namespace quorv::test

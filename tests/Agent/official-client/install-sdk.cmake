# Installs the pinned official MCP TypeScript SDK into the test folder unless it is there.
# Run as: cmake -DDIR=<folder> -DVERSION=<version> -P install-sdk.cmake
set(manifest "${DIR}/node_modules/@modelcontextprotocol/sdk/package.json")
if(EXISTS "${manifest}")
  file(READ "${manifest}" text)
  string(JSON installed GET "${text}" version)
  if(installed STREQUAL VERSION)
    return()
  endif()
endif()
execute_process(
  COMMAND npm install --prefix "${DIR}" --no-audit --no-fund --no-save "@modelcontextprotocol/sdk@${VERSION}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm could not install @modelcontextprotocol/sdk@${VERSION}")
endif()

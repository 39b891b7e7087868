// Certificates made fresh for each test run: a certificate authority of the tests' own and
// server certificates it signs, so a loopback TLS server can be trusted by a client that
// is handed that authority and by nothing else.
#pragma once

#include <string>

namespace quorv::test {

struct TestCertificate {
    std::string certificatePEM;
    std::string privateKeyPEM;
};

// A self-signed certificate authority with the given common name.
TestCertificate makeCertificateAuthority(const std::string& commonName);

// A server certificate for the IP address 127.0.0.1, signed by the authority.
TestCertificate makeLoopbackServerCertificate(const TestCertificate& authority);

} // namespace quorv::test

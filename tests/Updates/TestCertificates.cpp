/*
 * Builds P-256 keys and X.509 certificates in memory with OpenSSL and hands them out as PEM text.
 * Both public functions go through issue, which makes either a self-signed authority or a server
 * certificate signed by one. The authority travels between the two calls as PEM, so it is parsed
 * back into OpenSSL objects before it signs. Failed steps passed to require end in a
 * runtime_error.
 */
#include "TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace quorv::test {

namespace {

// Takes the OpenSSL free function as a template argument, so the unique_ptr aliases below release
// their objects even when require throws halfway.
template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* pointer) const { Free(pointer); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509_free>>;
using Memory = std::unique_ptr<BIO, Deleter<BIO_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

void require(bool ok, const char* step)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + step + " failed");
}

// Runs the writer against a memory BIO and copies the result. The data pointer belongs to the BIO,
// so the string has to be built before the BIO is freed on return.
std::string pem(const std::function<int(BIO*)>& write)
{
    const Memory memory(BIO_new(BIO_s_mem()));
    require(memory && write(memory.get()) == 1, "PEM writing");
    char* data = nullptr;
    const long size = BIO_get_mem_data(memory.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

Key readKey(const std::string& text)
{
    // The BIO reads straight from the string without copying it, so the text must outlive the BIO.
    const Memory memory(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    Key key(PEM_read_bio_PrivateKey(memory.get(), nullptr, nullptr, nullptr));
    require(key != nullptr, "reading the authority's key");
    return key;
}

Certificate readCertificate(const std::string& text)
{
    const Memory memory(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    Certificate certificate(PEM_read_bio_X509(memory.get(), nullptr, nullptr, nullptr));
    require(certificate != nullptr, "reading the authority's certificate");
    return certificate;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    // X509_add_ext stores a copy, so this object is still ours to free. The position -1 appends.
    const Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    require(extension && X509_add_ext(certificate, extension.get(), -1) == 1, "adding an extension");
}

// Builds and signs a certificate; a null issuer makes it self-signed.
TestCertificate issue(const std::string& commonName, bool authority, X509* issuer, EVP_PKEY* issuerKey)
{
    // Gives each certificate made in this process its own serial number.
    static long serial = 1;
    const Key key(EVP_EC_gen("P-256"));
    const Certificate certificate(X509_new());
    require(key && certificate, "key generation");
    // The field counts from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial++);
    // Starting an hour in the past keeps a small clock difference from making the certificate not
    // yet valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 7 * 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509* signer = issuer ? issuer : certificate.get();
    // The subject must be filled in first: a self-signed certificate copies its own name here.
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    // Hashes the public key, which must already be set. Authorities need it too, because the
    // server certificate's authority key identifier is taken from the issuer's copy.
    addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    if (authority) {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid:always");
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
        // Clients that connect by address match it against this entry rather than the common name.
        addExtension(certificate.get(), signer, NID_subject_alt_name, "IP:127.0.0.1");
    }
    // Comes last because the signature covers everything set above. X509_sign returns the
    // signature's length, hence the test for more than zero.
    require(X509_sign(certificate.get(), issuerKey ? issuerKey : key.get(), EVP_sha256()) > 0, "signing");
    return TestCertificate{
        pem([&](BIO* out) { return PEM_write_bio_X509(out, certificate.get()); }),
        pem([&](BIO* out) { return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr); }),
    };
}

} // namespace

TestCertificate makeCertificateAuthority(const std::string& commonName)
{
    return issue(commonName, true, nullptr, nullptr);
}

TestCertificate makeLoopbackServerCertificate(const TestCertificate& authority)
{
    const Certificate issuer = readCertificate(authority.certificatePEM);
    const Key issuerKey = readKey(authority.privateKeyPEM);
    return issue("127.0.0.1", false, issuer.get(), issuerKey.get());
}

} // namespace quorv::test

#pragma once
// What the updater tests serve and sign: a local HTTPS (or plain HTTP)
// server on 127.0.0.1 with a certificate made for the run, and minisign key
// pairs and signatures made by the `minisign` program at test time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"

namespace qm::testing {

// A self-signed certificate for the address 127.0.0.1, and its key.
struct TestCertificate {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  std::string pem_path;  // the certificate alone, for a trust store of one

  explicit TestCertificate(const std::string& pem_file) : pem_path(pem_file) {
    key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    cert = X509_new();
    if (!key || !cert) throw std::runtime_error("cannot make a test certificate");
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                              std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_subject_key_identifier, "hash"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());
    FILE* f = std::fopen(pem_path.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write the test certificate");
    PEM_write_X509(f, cert);
    std::fclose(f);
  }
  ~TestCertificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

class TestServer {
 public:
  struct Response {
    int status = 200;
    std::string body;
    std::string location;  // a redirect's target
    bool hang = false;     // read the request, then never answer
  };

  // TLS with `cert`, or plain HTTP when it is null.
  explicit TestServer(const TestCertificate* cert) {
    // A client that hangs up early must not end the test run.
    std::signal(SIGPIPE, SIG_IGN);
    if (cert) {
      ctx_ = SSL_CTX_new(TLS_server_method());
      SSL_CTX_use_certificate(ctx_, cert->cert);
      SSL_CTX_use_PrivateKey(ctx_, cert->key);
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(addr.sin_port);
    accepter_ = std::thread([this] { accept_loop(); });
  }
  ~TestServer() {
    stop_ = true;
    accepter_.join();
    for (auto& t : connections_) t.join();
    ::close(listener_);
    if (ctx_) SSL_CTX_free(ctx_);
  }

  void route(const std::string& path, Response response) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(response);
  }
  std::string url(const std::string& path) const {
    return std::string(ctx_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  int requests(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_[path];
  }

 private:
  void accept_loop() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      connections_.emplace_back([this, fd] { serve(fd); });
    }
  }

  // Waits for readable data until the server stops; false when it stopped.
  bool wait_readable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }

  void serve(int fd) {
    SSL* ssl = nullptr;
    if (ctx_) {
      ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, fd);
      if (!wait_readable(fd) || SSL_accept(ssl) != 1) return finish(fd, ssl);
    }
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      if (!(ssl && SSL_pending(ssl) > 0) && !wait_readable(fd)) return finish(fd, ssl);
      int n = ssl ? SSL_read(ssl, buf, sizeof buf) : static_cast<int>(::read(fd, buf, sizeof buf));
      if (n <= 0) return finish(fd, ssl);
      request.append(buf, static_cast<std::size_t>(n));
    }
    auto start = request.find(' ') + 1;
    std::string path = request.substr(start, request.find(' ', start) - start);
    Response r;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++hits_[path];
      auto it = routes_.find(path);
      if (it == routes_.end()) r.status = 404;
      else r = it->second;
    }
    if (r.hang) {
      while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return finish(fd, ssl);
    }
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Length: " +
                       std::to_string(r.body.size()) + "\r\nConnection: close\r\n";
    if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
    std::string out = head + "\r\n" + r.body;
    std::size_t sent = 0;
    while (sent < out.size()) {
      int n = ssl ? SSL_write(ssl, out.data() + sent, static_cast<int>(out.size() - sent))
                  : static_cast<int>(::write(fd, out.data() + sent, out.size() - sent));
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    finish(fd, ssl);
  }

  void finish(int fd, SSL* ssl) {
    if (ssl) {
      SSL_shutdown(ssl);
      SSL_free(ssl);
    }
    ::close(fd);
  }

  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread accepter_;
  std::vector<std::thread> connections_;  // touched by the accepting thread only, then joined
  std::mutex mutex_;
  std::map<std::string, Response> routes_;
  std::map<std::string, int> hits_;
};

// Runs a command line; throws when it fails.
inline void run(const std::string& command) {
  if (std::system((command + " > /dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

inline std::string base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// A throwaway minisign key pair in `dir`, made without a password.
struct MinisignKey {
  std::string pub, sec;
  MinisignKey(const TempDir& dir, const std::string& name) : pub(dir / (name + ".pub")), sec(dir / (name + ".key")) {
    run("minisign -G -W -f -p '" + pub + "' -s '" + sec + "'");
  }
  // The public key as the updater's settings hold it.
  std::string setting() const { return base64(read_file(pub)); }
  // The signature of `file` as the feed carries it (Base64 of the file).
  std::string sign(const std::string& file, const std::string& trusted_comment, bool legacy = false) const {
    const std::string sig = file + ".minisig";
    run("minisign -S " + std::string(legacy ? "-l " : "") + "-s '" + sec + "' -m '" + file + "' -x '" + sig +
        "' -t '" + trusted_comment + "'");
    return base64(read_file(sig));
  }
};

}  // namespace qm::testing

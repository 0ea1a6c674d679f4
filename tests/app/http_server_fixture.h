#pragma once

// The loopback HTTP server of tools/peers, for a test: it must be listening.

#include <gtest/gtest.h>

#include "tools/peers/http_server.h"

namespace zk5::fixtures {

using peers::HttpAnswer;
using peers::HttpRequest;

class HttpServer : public peers::HttpServer {
 public:
  explicit HttpServer(std::deque<HttpAnswer> script, quint16 port = 0) : peers::HttpServer(std::move(script), port) {
    EXPECT_TRUE(IsListening());
  }
};

}  // namespace zk5::fixtures

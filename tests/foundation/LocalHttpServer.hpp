/*
 * Runs a blocking accept loop on a thread that the constructor starts. Each accepted connection is
 * read until the blank line that ends the headers, answered by its path and closed before the next
 * accept. The destructor sets stopping_, then shuts down and closes the listener, so the blocked
 * accept fails and serve returns before join. requests_ counts only requests whose headers arrived
 * in full.
 */
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kelvara::testing {

// A small HTTP/1.0 server on a free loopback port, answering one request per connection from
// its own thread:
//   /file      200 with the body "file content" (text/plain)
//   /redirect  302 to /file
//   /slow      waits one second, then 200
//   anything else  404 with the body "not found"
// It counts the requests it answered.
class LocalHttpServer {
public:
    LocalHttpServer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0; // the system picks a free port
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Starts only after listen, so the first accept in serve already has a listening socket.
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalHttpServer() {
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_; }

private:
    void serve() {
        while (!stopping_) {
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            answer(connection);
            close(connection);
        }
    }

    void answer(int connection) {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const auto n = read(connection, buffer, sizeof buffer);
            // If the peer closes or a read fails before the headers end, nothing is sent and the
            // request is not counted.
            if (n <= 0) {
                return;
            }
            request.append(buffer, static_cast<size_t>(n));
        }
        ++requests_;
        // Takes the text between the first and second spaces of the request line, so "GET /file
        // HTTP/1.0" gives "/file".
        const auto start = request.find(' ') + 1;
        const auto path = request.substr(start, request.find(' ', start) - start);
        std::string response;
        if (path == "/file" || path == "/slow") {
            if (path == "/slow") {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            response = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\n"
                       "file content";
        } else if (path == "/redirect") {
            response = "HTTP/1.0 302 Found\r\nLocation: /file\r\nContent-Length: 0\r\n\r\n";
        } else {
            response = "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
        }
        // MSG_NOSIGNAL makes a send to a client that has already gone return an error instead of
        // raising SIGPIPE in the test process.
        send(connection, response.data(), response.size(), MSG_NOSIGNAL);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    // Atomic because the server thread increments it while the test thread reads it through
    // requests().
    std::atomic<int> requests_{0};
    std::thread thread_;
};

} // namespace kelvara::testing

"""A loopback stand-in for the upload service, for the benchmarks.

Reads every POST body (in pieces, so large bundles cost no memory) and answers 200 with a
build address, over HTTP/1.1 keep-alive. Writes the port it got from the system into the file
named by its argument once it listens. Nagle's algorithm is off, as in production servers:
otherwise the reply's body waits for the ACK of its headers, which a reused connection (trace's
second upload) delays by 40 ms.
"""
import http.server
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def do_POST(self):
        left = int(self.headers.get("Content-Length", "0"))
        while left > 0:
            chunk = self.rfile.read(min(left, 1 << 20))
            if not chunk:
                break
            left -= len(chunk)
        body = b'{"build":"https://app.example/builds/1"}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()

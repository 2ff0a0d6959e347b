#!/usr/bin/env python3
"""A loopback stand-in for the suggestion service and the result pages, for the start
test of the Windows program. Binds 127.0.0.1 on a port the system picks, prints that
port on its first line, and answers until it is killed:
  /su?wd=...    a suggestion answer with two long-tail keywords of ASCII letters;
  .../s?...     a result page whose two entries name sites made from the page offset.
Every request line goes to standard error."""
import http.server
import sys
import urllib.parse

SUGGESTIONS = ["alpha", "beta"]


def result_entry(site: str, title: str) -> str:
    return ('<div class="result"><a href="/x">1.&#160;' + title +
            '</a><div class="abs">abstract<br /><span class="site">' + site + "</span></div></div>\n")


class Engine(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        print(self.requestline, file=sys.stderr, flush=True)
        path = self.path
        if path.startswith("/su?"):
            word = urllib.parse.parse_qs(urllib.parse.urlsplit(path).query).get("wd", ["x"])[0]
            items = '","'.join(word + " " + s for s in SUGGESTIONS)
            body = ('window.baidu.sug({"q":"' + word + '","p":false,"s":["' + items + '"]});').encode()
            content_type = "text/javascript; charset=utf-8"
        else:
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(path).query)
            word = query.get("word", ["x"])[0].replace(" ", "-")
            page = query.get("pn", ["0"])[0]
            sites = [f"{word}-{page}-{n}.example" for n in (1, 2)]
            body = ("<!DOCTYPE html><html><body>\n" + "".join(result_entry(s, "Title " + s) for s in sites) +
                    "</body></html>").encode()
            content_type = "text/html; charset=utf-8"
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def log_message(self, *args):
        pass


def main() -> None:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Engine)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

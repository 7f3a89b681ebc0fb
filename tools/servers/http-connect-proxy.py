#!/usr/bin/python3
"""A tiny HTTP CONNECT proxy for the tests: loopback only, optional Basic credentials.

usage: http-connect-proxy.py PORT [USER PASSWORD]
Answers 407 when credentials are required and missing or wrong, 403 for a target that is not
on loopback, 502 when the target refuses, and otherwise relays bytes both ways.
"""
import base64
import socket
import sys
import threading


def relay(src, dst):
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            dst.sendall(data)
    except OSError:
        pass
    finally:
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def read_head(conn):
    head = b""
    while b"\r\n\r\n" not in head:
        data = conn.recv(1)
        if not data or len(head) > 16384:
            return None
        head += data
    return head.decode("latin-1")


def serve(conn, expected_auth):
    head = read_head(conn)
    if head is None:
        conn.close()
        return
    lines = head.split("\r\n")
    parts = lines[0].split(" ")
    if len(parts) != 3 or parts[0] != "CONNECT":
        conn.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
        conn.close()
        return
    headers = {}
    for line in lines[1:]:
        if ":" in line:
            k, v = line.split(":", 1)
            headers[k.strip().lower()] = v.strip()
    if expected_auth and headers.get("proxy-authorization") != expected_auth:
        conn.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                     b"Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n")
        conn.close()
        return
    host, _, port = parts[1].rpartition(":")
    host = host.strip("[]")
    try:
        infos = socket.getaddrinfo(host, int(port), type=socket.SOCK_STREAM)
        if not all(socket.inet_pton(i[0], i[4][0]) and
                   (i[4][0].startswith("127.") or i[4][0] == "::1") for i in infos):
            conn.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            conn.close()
            return
        upstream = socket.create_connection((host, int(port)), timeout=10)
        upstream.settimeout(None)
    except (OSError, ValueError):
        conn.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
        conn.close()
        return
    conn.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    threading.Thread(target=relay, args=(conn, upstream), daemon=True).start()
    relay(upstream, conn)


def main():
    port = int(sys.argv[1])
    expected = None
    if len(sys.argv) == 4:
        token = base64.b64encode(f"{sys.argv[2]}:{sys.argv[3]}".encode()).decode()
        expected = "Basic " + token
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(16)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, expected), daemon=True).start()


if __name__ == "__main__":
    main()

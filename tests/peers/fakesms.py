#!/usr/bin/env python3
"""A fake SMS web API for the verification-code tests (Python 3 standard library only).

It listens with HTTPS on 127.0.0.1 (port 0: the system chooses) with a certificate made
at start by the `openssl` command, and checks each request as the service would:

  * the form body is parsed without looking at Content-Type, values percent-decoded;
  * the signing text "POST" + host + "/?" + name=value (every parameter but "Signature",
    ordinal name order, decoded values) is signed with HMAC-SHA1 and the test's key; the
    host is the address it listens on plus ":" and the port (never the default port);
  * every parameter's value is checked against the test's account and the fixed values.

Start:   fakesms.py --key KEY --secret-id ID --app-id N --template-id N --sign NAME [--http]
First line on stdout: {"ready": true, "port": N, "ca": "<PEM file>", "url": "..."}.
Then one JSON line per request: {"params": {...}, "signature_ok": bool, "problems": [...],
"variant": "..."}. The secret key is never printed.

Control (one JSON object per line on stdin): {"variant": NAME, "message": TEXT,
"delay": SECONDS}; the variant holds for every following request. Variants:
  fee1 (default)  Fee 1 -> the program shows "success"
  fee0            Fee 0 with "message" (and the status code "LimitExceeded")
  fee0_bare       Fee 0 alone: neither a status code nor a message
  error           Response.Error with "message"
  error_nomsg     Response.Error without a message
  notjson         a body that is not JSON
  noresponse      a JSON object without "Response"
  emptyresponse   a "Response" with neither "Error" nor "SendStatusSet"
  close           the connection is closed without an answer
"delay" (seconds) holds back any answer.
"""
import argparse
import base64
import hashlib
import hmac
import http.server
import json
import os
import re
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

FIXED = {
    "Action": "SendSms",
    "Language": "zh-CN",
    "Region": "ap-shanghai",
    "TemplateParamSet.1": "5",
    "Version": "2019-07-11",
}
EXPECTED_NAMES = sorted(list(FIXED) + ["Nonce", "PhoneNumberSet.0", "SecretId", "Sign",
                                       "SmsSdkAppid", "TemplateID", "TemplateParamSet.0",
                                       "Timestamp", "Signature"])


def parse_form(body):
    """name=value pairs joined by "&", values percent-decoded (no "+" rule)."""
    params = {}
    for pair in body.split(b"&"):
        if not pair:
            continue
        name, _, value = pair.partition(b"=")
        params[name.decode("utf-8")] = urllib.parse.unquote(value.decode("ascii"),
                                                            encoding="utf-8", errors="strict")
    return params


def signing_text(host, params):
    names = sorted(n for n in params if n != "Signature")
    joined = "&".join(n + "=" + params[n] for n in names)
    return ("POST" + host + "/?" + joined).encode("utf-8")


def sign(text, key):
    return base64.b64encode(hmac.new(key.encode("utf-8"), text, hashlib.sha1).digest()).decode()


def check(params, host, account):
    problems = []
    if sorted(params) != EXPECTED_NAMES:
        problems.append("names " + ",".join(sorted(params)))
    for name, value in FIXED.items():
        if params.get(name) != value:
            problems.append(name)
    for name, value in (("SecretId", account.secret_id), ("Sign", account.sign),
                        ("SmsSdkAppid", account.app_id), ("TemplateID", account.template_id)):
        if params.get(name) != value:
            problems.append(name)
    nonce = params.get("Nonce", "")
    if not re.fullmatch(r"0|[1-9][0-9]{0,4}", nonce):
        problems.append("Nonce")
    if not re.fullmatch(r"\+[0-9]{4,15}", params.get("PhoneNumberSet.0", "")):
        problems.append("PhoneNumberSet.0")
    if not re.fullmatch(r"[1-9][0-9]{5}", params.get("TemplateParamSet.0", "")):
        problems.append("TemplateParamSet.0")
    if not re.fullmatch(r"[1-9][0-9]*", params.get("Timestamp", "")):
        problems.append("Timestamp")
    expected = sign(signing_text(host, params), account.key)
    signature_ok = hmac.compare_digest(expected, params.get("Signature", ""))
    if not signature_ok:
        problems.append("Signature")
    return signature_ok, problems


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.variant = {"variant": "fee1", "message": "", "delay": 0}
        self.out = threading.Lock()

    def emit(self, obj):
        with self.out:
            sys.stdout.write(json.dumps(obj, ensure_ascii=False) + "\n")
            sys.stdout.flush()


def make_handler(state, account, host):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            with state.lock:
                variant = dict(state.variant)
            entry = {"variant": variant["variant"], "path": self.path,
                     "content_type": self.headers.get("Content-Type", "")}
            try:
                params = parse_form(body)
                ok, problems = check(params, host, account)
            except (UnicodeDecodeError, ValueError) as e:
                params, ok, problems = {}, False, ["body: " + str(e)]
            entry.update({"params": params, "signature_ok": ok, "problems": problems})
            state.emit(entry)
            if variant["delay"]:
                time.sleep(variant["delay"])
            name = variant["variant"]
            if problems:
                answer = {"Response": {"Error": {"Code": "InvalidParameter",
                                                 "Message": "fake: " + ",".join(problems)}}}
            elif name == "fee0":
                answer = {"Response": {"SendStatusSet": [
                    {"Fee": 0, "Code": "LimitExceeded", "Message": variant["message"]}]}}
            elif name == "fee0_bare":
                answer = {"Response": {"SendStatusSet": [{"Fee": 0}]}}
            elif name == "error":
                answer = {"Response": {"Error": {"Code": "FailedOperation",
                                                 "Message": variant["message"]}}}
            elif name == "error_nomsg":
                answer = {"Response": {"Error": {"Code": "FailedOperation"}}}
            elif name == "notjson":
                answer = None
            elif name == "noresponse":
                answer = {"RequestId": "fake"}
            elif name == "emptyresponse":
                answer = {"Response": {"RequestId": "fake"}}
            elif name == "close":
                self.close_connection = True
                try:
                    self.connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                return
            else:
                answer = {"Response": {"SendStatusSet": [
                    {"Fee": 1, "Code": "Ok", "Message": "send success"}], "RequestId": "fake"}}
            data = b"<html>not json</html>" if answer is None else json.dumps(answer).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

    return Handler


def make_certificate(folder):
    cert = os.path.join(folder, "fakesms-cert.pem")
    key = os.path.join(folder, "fakesms-key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-keyout", key, "-out", cert, "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def control(state):
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            order = json.loads(line)
        except ValueError:
            continue
        with state.lock:
            state.variant = {"variant": order.get("variant", "fee1"),
                             "message": order.get("message", ""),
                             "delay": float(order.get("delay", 0))}
        state.emit({"control": state.variant})
    os._exit(0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--key", required=True)
    ap.add_argument("--secret-id", required=True)
    ap.add_argument("--app-id", required=True)
    ap.add_argument("--template-id", required=True)
    ap.add_argument("--sign", required=True)
    ap.add_argument("--http", action="store_true", help="plain HTTP (loopback only)")
    ap.add_argument("--folder", default=None, help="where the certificate is written")
    account = ap.parse_args()

    state = State()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), None)
    port = server.server_address[1]
    host = "127.0.0.1:%d" % port
    server.RequestHandlerClass = make_handler(state, account, host)
    ca = ""
    if not account.http:
        folder = account.folder or tempfile.mkdtemp(prefix="fakesms-")
        ca, key = make_certificate(folder)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(ca, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    scheme = "http" if account.http else "https"
    state.emit({"ready": True, "port": port, "ca": ca, "url": "%s://%s/" % (scheme, host)})
    threading.Thread(target=control, args=(state,), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()

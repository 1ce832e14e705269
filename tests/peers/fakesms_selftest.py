#!/usr/bin/env python3
"""Checks of the fake SMS endpoint itself: its signer against the worked example, and over
HTTPS that a signed request is accepted and a changed one refused."""
import json
import os
import ssl
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fakesms  # noqa: E402

KEY = "abcdefghijklmnopqrstuvwxyz012345"
SID = "AKID0123456789ABCDEFGHIJKLMNOPQRSTUV"
BODY = ("Action=SendSms&Language=zh-CN&Nonce=11886&PhoneNumberSet.0=%2B8613800138000"
        "&Region=ap-shanghai&SecretId=AKID0123456789ABCDEFGHIJKLMNOPQRSTUV&Sign=%E6%B5%8B%E8%AF%95"
        "&Signature=LjkETFm4hwmXwB5nl6z3RkuBJ%2Bs%3D&SmsSdkAppid=1400000000&TemplateID=123456"
        "&TemplateParamSet.0=123456&TemplateParamSet.1=5&Timestamp=1700000000&Version=2019-07-11")


class Account:
    key, secret_id, app_id, template_id, sign = KEY, SID, "1400000000", "123456", "测试"


def body_for(host, params):
    params = dict(params)
    params.pop("Signature", None)
    params["Signature"] = fakesms.sign(fakesms.signing_text(host, params), KEY)
    out = []
    for name in sorted(params):
        out.append(name + "=" + urllib.parse.quote(params[name], safe="-._~"))
    return "&".join(out).encode()


def main():
    params = fakesms.parse_form(BODY.encode())
    ok, problems = fakesms.check(params, "sms.example.test", Account)
    assert ok and not problems, problems
    assert params["Sign"] == "测试" and params["Signature"] == "LjkETFm4hwmXwB5nl6z3RkuBJ+s="
    bad = dict(params, Nonce="11887")
    assert fakesms.check(bad, "sms.example.test", Account)[1] == ["Signature"]
    assert "Signature" in fakesms.check(params, "sms.example.test:8443", Account)[1]

    folder = tempfile.mkdtemp(prefix="fakesms-selftest-")
    proc = subprocess.Popen([sys.executable, fakesms.__file__, "--key", KEY, "--secret-id", SID,
                             "--app-id", "1400000000", "--template-id", "123456", "--sign", "测试",
                             "--folder", folder], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        ready = json.loads(proc.stdout.readline())
        host = "127.0.0.1:%d" % ready["port"]
        context = ssl.create_default_context(cafile=ready["ca"])

        def post(body):
            req = urllib.request.Request(ready["url"], data=body)
            with urllib.request.urlopen(req, context=context, timeout=10) as answer:
                return json.loads(answer.read())["Response"], json.loads(proc.stdout.readline())

        answer, log = post(body_for(host, params))
        assert answer["SendStatusSet"][0]["Fee"] == 1 and log["signature_ok"], (answer, log)
        answer, log = post(body_for(host, dict(params, SecretId="AKIDother")))
        assert "Error" in answer and log["problems"] == ["SecretId"], log
        answer, log = post(BODY.encode())  # signed for another host
        assert "Error" in answer and log["problems"] == ["Signature"], log
        assert KEY not in json.dumps(log)
    finally:
        proc.stdin.close()
        proc.wait(10)
    print("fakesms self-test passed")


if __name__ == "__main__":
    main()

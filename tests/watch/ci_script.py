#!/usr/bin/env python3
"""The fake CI's scripts for watch-fake-ci.sh: ci_script.py CASE [PORT] prints the steps of
CASE as JSON (PORT: the second server's, for a redirect to it)."""
import json
import sys


def run(number, conclusion, email="alice@example.org", login="alice-gh", attempt=1,
        status="completed", name="CI"):
    return {"id": 1000 + number, "run_attempt": attempt, "run_number": number,
            "workflow_id": 7, "name": name, "head_branch": "main", "status": status,
            "conclusion": conclusion, "head_sha": "%040x" % (0xabc0000 + number),
            "html_url": "https://ci.example.org/run/%d" % number,
            "head_commit": {"author": {"name": "Someone", "email": email}},
            "actor": {"login": login}}


def runs(*listed, etag=None):
    step = {"body": {"total_count": len(listed), "workflow_runs": list(listed)}}
    if etag:
        step["headers"] = {"ETag": etag}
    return step


def main():
    case = sys.argv[1]
    port = sys.argv[2] if len(sys.argv) > 2 else "0"
    green, red = run(41, "success"), run(42, "failure")
    steps = {
        "green_red": [runs(green, etag='"e1"'), runs(red, green, etag='"e2"'),
                      {"if_none_match": '"e2"', "status": 500}],
        "failing_start": [runs(run(41, "failure"), run(40, "success"))],
        "unauthorised": [{"status": 401, "body": {"message": "Bad credentials"}}],
        "not_found": [{"status": 404, "body": {"message": "Not Found"}}],
        "redirect": [{"status": 302, "headers": {
            "Location": "http://127.0.0.2:%s/repos/acme/widgets/actions/runs" % port}}],
        "busy": [runs(green), runs(red, green)],
        "hang": [{"hang": True}, runs(green)],
        "hostile": [runs(green), {"size": 50 << 20}, {"raw": "{\"workflow_runs\": [{"},
                    runs(run(42, "failure", email="evil\u001b[2J@example.org\n",
                             name="CI\u001b]0;owned\u0007")), runs(green)],
        "rate_limit": [{"status": 403, "reset_in": 12,
                        "headers": {"X-RateLimit-Remaining": "0"}},
                       {"status": 429, "headers": {"Retry-After": "3"}},
                       runs(green)],
        "unmapped": [runs(green), runs(run(42, "failure", email="carl@example.org",
                                           login="carl-gh"), green)],
        "blame_all": [runs(green), runs(red, green),
                      {"body": {"commits": [
                          {"commit": {"author": {"email": "bob@example.org"}},
                           "author": {"login": "bob-gh"}},
                          {"commit": {"author": {
                              "email": "49699333+dependabot[bot]@users.noreply.github.com"}},
                           "author": {"login": "dependabot[bot]"}},
                          {"commit": {"author": {"email": "alice@example.org"}},
                           "author": {"login": "alice-gh"}}]}},
                      runs(red, green)],
        "gitlab": [{"body": [{"id": 41, "status": "success", "sha": "%040x" % 41,
                              "ref": "main", "user": {"username": "alice-gl"}}]},
                   {"body": [{"id": 42, "status": "failed", "sha": "%040x" % 42,
                              "ref": "main", "user": {"username": "someone"}},
                             {"id": 41, "status": "success", "sha": "%040x" % 41,
                              "ref": "main", "user": {"username": "alice-gl"}}]},
                   {"body": {"id": "%040x" % 42, "author_email": "alice@example.org"}},
                   {"body": [{"id": 42, "status": "failed", "sha": "%040x" % 42,
                              "ref": "main", "user": {"username": "someone"}}]}],
        "gitlab_all": [{"body": [{"id": 41, "status": "success", "sha": "%040x" % 41,
                                  "ref": "main", "user": {"username": "x"}}]},
                       {"body": [{"id": 42, "status": "failed", "sha": "%040x" % 42,
                                  "ref": "main", "user": {"username": "x"}}]},
                       {"body": {"commits": [{"author_email": "bob@example.org"},
                                             {"author_email": "alice@example.org"}]}},
                       {"body": [{"id": 42, "status": "failed", "sha": "%040x" % 42,
                                  "ref": "main", "user": {"username": "x"}}]}],
        "jenkins_all": [{"body": {"builds": [{"number": 41, "result": "SUCCESS"}]}},
                        {"body": {"builds": [
                            {"number": 42, "result": "FAILURE",
                             "culprits": [{"id": "carl-j"}, {"id": "bob-gh"},
                                          {"id": "alice-j"}],
                             "changeSets": []},
                            {"number": 41, "result": "SUCCESS"}]}}],
        "jenkins": [{"body": {"builds": [{"number": 41, "result": "SUCCESS"}]}},
                    {"body": {"builds": [
                        {"number": 42, "result": "UNSTABLE", "culprits": [{"id": "alice-j"}],
                         "changeSets": [{"items": [{"authorEmail": "alice@example.org",
                                                    "commitId": "abcdef1"}]}]},
                        {"number": 41, "result": "SUCCESS"}]}}],
    }
    json.dump(steps[case], sys.stdout)


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Prints a TCP port on 127.0.0.1 that was free a moment ago (the kernel picks it).
set -euo pipefail
python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'

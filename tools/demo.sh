#!/usr/bin/env bash
# The demonstration run on bundled sample data. Usage: tools/demo.sh [build folder]
set -euo pipefail
echo "The demonstration arrives with the message purge: there is nothing to show yet."

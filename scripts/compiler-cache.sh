# Sourced by the build scripts: puts ccache in front of the compilers when it is installed.
# The cache lives outside the clone (ccache's own default, or CCACHE_DIR), and paths are hashed
# relative to the clone, so a fresh clone or a second work tree on the same machine reuses it.
compiler_cache_options=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$PWD"
    export CCACHE_NOHASHDIR=1
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
    compiler_cache_options=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Front door of the project.  `make` builds everything into build/,
# `make run` converts the bundled sample program, `make test` runs every
# test (the sanitizer build and, where mingw-w64 and wine exist, the Windows
# tests included).
BUILD      ?= build
ASAN_BUILD ?= build-asan
WIN_BUILD  ?= build-win
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CXX   ?= $(shell command -v clang++-14 2>/dev/null || command -v clang++ 2>/dev/null || echo clang++)
MEMCHECK_BUILD ?= build-memcheck

# The makes under this one (cmake's builds, `make windows` from
# test-windows) do not print every folder they enter and leave.
MAKEFLAGS += --no-print-directory

.PHONY: all run test test-linux test-asan test-windows test-package windows bench fuzz memcheck install package clean

all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DH33_SANITIZE=ON $(CMAKE_ARGS)

# Unattended: with standard input empty, the message boxes are acknowledged
# at once instead of waiting for Enter.
run: all
	$(BUILD)/bin/h33host convert examples/sample.ptp $(BUILD)/sample_n33.up --temp-dir $(BUILD) </dev/null

test: test-linux test-asan test-windows test-package

test-linux: all
	bash tests/run_ctest.sh $(BUILD) -j $(JOBS)

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 bash tests/run_ctest.sh $(ASAN_BUILD) -j $(JOBS)

# The toolchain is given when the tree is first configured only: cmake
# reads it then and warns that a later -DCMAKE_TOOLCHAIN_FILE is unused.
windows: $(WIN_BUILD)/CMakeCache.txt
	cmake --build $(WIN_BUILD) -j $(JOBS)

$(WIN_BUILD)/CMakeCache.txt:
	@command -v x86_64-w64-mingw32-g++ >/dev/null || { echo "make windows: x86_64-w64-mingw32-g++ is not installed (apt-get install mingw-w64)"; exit 2; }
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release

test-windows:
	@if command -v x86_64-w64-mingw32-g++ >/dev/null && command -v wine >/dev/null; then \
	  $(MAKE) windows && bash tests/windows/run.sh $(WIN_BUILD); \
	else \
	  echo "Windows tests SKIPPED: x86_64-w64-mingw32-g++ or wine is not installed"; \
	fi

# Installs the Linux build under $(DESTDIR)$(PREFIX): bin/h33host,
# lib/h33/ (both plug-ins and the simulated host), share/h33/ (kesvan.dlg,
# the example post, the sample), share/doc/h33/ (cmake/install.cmake).
PREFIX  ?= /usr/local
DESTDIR ?=
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The release archives, in $(BUILD)/packages/ and $(WIN_BUILD)/packages/:
# h33-VERSION-linux-ARCH.tar.gz and, where mingw-w64 is installed,
# h33-VERSION-windows-x64.zip.
package: all
	cd $(BUILD) && cpack
	@if command -v x86_64-w64-mingw32-g++ >/dev/null; then \
	  $(MAKE) windows && cd $(WIN_BUILD) && cpack; \
	else \
	  echo "Windows package SKIPPED: x86_64-w64-mingw32-g++ is not installed"; \
	fi

# Both archives are made and hold what they should; an installed tree runs.
test-package: package
	bash tests/package/check_packages.sh $(BUILD) $(WIN_BUILD)

# Benchmarks: a build of its own under $(BENCH_BUILD) (the normal build is
# not reconfigured), generated programs of 10 000 and 1 000 000 blocks, and
# the harness on both (and on a real program of H33_REALDATA, by default
# ../shared/realdata, when it is there).  docs/performance.md explains the
# figures.
BENCH_BUILD ?= $(BUILD)/bench
BENCH_RUNS  ?= 7
H33_REALDATA ?= ../shared/realdata
BENCH_REAL  ?= $(H33_REALDATA)/cam_bear.src

bench:
	cmake -S . -B $(BENCH_BUILD)/cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DH33_BENCH=ON -DH33_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD)/cmake -j $(JOBS) --target h33bench h33gen h33host valtor
	$(BENCH_BUILD)/cmake/bin/h33gen --blocks 10000 --seed 1 --out $(BENCH_BUILD)/program_10k.src
	$(BENCH_BUILD)/cmake/bin/h33gen --blocks 1000000 --seed 1 --out $(BENCH_BUILD)/program_1m.src
	@[ -f "$(BENCH_REAL)" ] || echo "make bench: no real program at $(BENCH_REAL) (H33_REALDATA names its folder); only the generated programs are measured"
	$(BENCH_BUILD)/cmake/bin/h33bench --runs $(BENCH_RUNS) --h33host $(BENCH_BUILD)/cmake/bin/h33host \
	  --work $(BENCH_BUILD) $(BENCH_BUILD)/program_10k.src $(BENCH_BUILD)/program_1m.src \
	  $(wildcard $(BENCH_REAL))
	bash bench/report_cost.sh $(BENCH_BUILD)/cmake/bin/h33host $(BENCH_BUILD)/program_1m.src \
	  $(BENCH_BUILD) $(BENCH_RUNS)
	@if [ -d "$(H33_REALDATA)" ]; then \
	  bash bench/real_program.sh $(H33_REALDATA) 1000000 $(BENCH_BUILD)/real_1m.src && \
	  bash bench/real_program.sh $(H33_REALDATA) 5000000 $(BENCH_BUILD)/real_5m.src && \
	  bash bench/report_cost.sh $(BENCH_BUILD)/cmake/bin/h33host $(BENCH_BUILD)/real_1m.src \
	    $(BENCH_BUILD) $(BENCH_RUNS) && \
	  bash bench/report_cost.sh $(BENCH_BUILD)/cmake/bin/h33host $(BENCH_BUILD)/real_5m.src \
	    $(BENCH_BUILD) $(BENCH_RUNS); \
	else echo "make bench: no real programs at $(H33_REALDATA); the report figures of real programs are not measured"; fi

# libFuzzer targets (clang only, a CMake project of its own under fuzz/),
# each run for FUZZ_SECONDS; findings land in $(FUZZ_BUILD)/findings/.
fuzz:
	CXX=$(FUZZ_CXX) cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The end-to-end tests with h33host under valgrind: in the memcheck build
# bin/h33host is a wrapper (fuzz/memcheck_h33host.sh) around the real one.
# A memory error or a definite leak fails the test; the reports are in
# $(MEMCHECK_BUILD)/memcheck-logs/.
memcheck:
	@command -v valgrind >/dev/null || { echo "make memcheck: valgrind is not installed"; exit 2; }
	cmake -S . -B $(MEMCHECK_BUILD) -DCMAKE_BUILD_TYPE=Debug $(CMAKE_ARGS)
	rm -f $(MEMCHECK_BUILD)/bin/h33host
	cmake --build $(MEMCHECK_BUILD) -j $(JOBS)
	mv $(MEMCHECK_BUILD)/bin/h33host $(MEMCHECK_BUILD)/bin/h33host.real
	cp fuzz/memcheck_h33host.sh $(MEMCHECK_BUILD)/bin/h33host
	rm -rf $(MEMCHECK_BUILD)/memcheck-logs
	cd $(MEMCHECK_BUILD) && H33_MEMCHECK=1 H33_MEMCHECK_LOGS=$(abspath $(MEMCHECK_BUILD))/memcheck-logs \
	  H33_MEMCHECK_REAL=$(abspath $(MEMCHECK_BUILD))/bin/h33host.real H33_MEMCHECK_SUPP=$(abspath fuzz/memcheck.supp) \
	  ctest --output-on-failure -j $(JOBS) -R '^e2e\.' || { grep -l . memcheck-logs/* 2>/dev/null; exit 1; }
	@if grep -q . $(MEMCHECK_BUILD)/memcheck-logs/* 2>/dev/null; then \
	  echo "make memcheck: valgrind reports in:"; grep -l . $(MEMCHECK_BUILD)/memcheck-logs/*; exit 1; \
	else echo "make memcheck: clean"; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN_BUILD) $(FUZZ_BUILD) $(MEMCHECK_BUILD)

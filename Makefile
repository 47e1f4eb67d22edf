# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# Extra CMake arguments, split at spaces only: a ';' inside a value (a CMake list such as
# -DQB_SANITIZERS=address;undefined) reaches CMake as written. Recipes read it from the environment
# so that the shell never parses it as a command line.
CMAKE_FLAGS ?=
# Targets to build (empty: all) and extra ctest arguments, e.g. -L unit. RETRIES=n runs a failed test
# again up to n times and names each one that passed only then (CI's second line; `make test` has none).
BUILD_TARGETS ?=
CTEST_FLAGS ?=
RETRIES ?= 0
# Checks of `make lint` (scripts/lint.sh), empty: all.
LINT_CHECKS ?=
export CMAKE_FLAGS CTEST_FLAGS RETRIES

# The sanitizer build: unit and widget tests only, in a folder of its own.
SANITIZE_DIR ?= build-asan
SANITIZE_FLAGS = -DQB_SANITIZERS=address;undefined -DQB_WARNINGS_AS_ERRORS=ON -DQB_BUILD_FUZZ=OFF \
                 -DQB_BUILD_BENCH=OFF

# The ThreadSanitizer build: unit, widget and end-to-end tests, in a folder of its own. A report
# fails its test (the runtime exits with 66); races inside Qt and Xlib are suppressed in
# cmake/tsan.supp, each with its reason. Its programs run several times slower, so the end-to-end
# tests' bounded waits (their polls, the event barrier, the X server's start) and their ctest time
# limits are TSAN_TIME_SCALE times longer: the CMake cache variable QB_TEST_TIME_SCALE, which the
# tests read from the environment variable of that name. A wait still ends once its event is seen.
TSAN_DIR ?= build-tsan
TSAN_TIME_SCALE ?= 5
TSAN_FLAGS = -DQB_SANITIZERS=thread -DQB_WARNINGS_AS_ERRORS=ON -DQB_BUILD_FUZZ=OFF -DQB_BUILD_BENCH=OFF \
             -DQB_TEST_TIME_SCALE=$(TSAN_TIME_SCALE)

.PHONY: run test test-unsanitized sanitize tsan lint deps configure build clean format

# The program as the build makes it; CI starts it through `make run` under Xvfb
# (scripts/check-make-run.sh), so this line and the build cannot drift apart.
PROGRAM = $(BUILD_DIR)/src/quillbeam

run: build
	./$(PROGRAM)

test: build
	set -f; $(CURDIR)/scripts/run-tests.sh $(BUILD_DIR) $(JOBS) $$CTEST_FLAGS

# CI's tests of the normal build: everything `make sanitize` does not run. Both builds are
# RelWithDebInfo, so the unit and widget tests run once, under the sanitizers; here run the
# end-to-end and fuzz tests.
test-unsanitized: build
	$(MAKE) test CTEST_FLAGS="-LE unit|widgets $$CTEST_FLAGS"

# Every test but the end-to-end and fuzz ones; the sanitizer options are in the environment, which
# each test inherits.
SANITIZE_ENV = UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp
sanitize:
	$(SANITIZE_ENV) $(MAKE) test BUILD_DIR=$(SANITIZE_DIR) BUILD_TARGETS="unit_tests widget_tests" \
	    CMAKE_FLAGS="$(SANITIZE_FLAGS) $$CMAKE_FLAGS" CTEST_FLAGS="-LE e2e|fuzz $$CTEST_FLAGS"

# Every test but the fuzz ones. die_after_fork=0: the tests start programs through QProcess, whose
# child starts a thread of its own before it runs the program, which the runtime refuses by default.
tsan:
	TSAN_OPTIONS="suppressions=$(CURDIR)/cmake/tsan.supp second_deadlock_stack=1 die_after_fork=0" \
	$(MAKE) test BUILD_DIR=$(TSAN_DIR) CMAKE_FLAGS="$(TSAN_FLAGS) $$CMAKE_FLAGS" CTEST_FLAGS="-LE fuzz $$CTEST_FLAGS"

# clang-tidy on src/ and clang-format on src/, tests/ and bench/; needs the build's moc output.
lint: build
	JOBS=$(JOBS) ./scripts/lint.sh $(BUILD_DIR) $(LINT_CHECKS)

deps:
	./scripts/install-deps.sh

configure: deps
	set -f; cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $$CMAKE_FLAGS

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) $(if $(BUILD_TARGETS),--target $(BUILD_TARGETS))

format:
	find src tests bench \( -name '*.cpp' -o -name '*.h' \) -not -path 'src/l10n/generated/*' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)

# Warnings as errors on the project's own targets, and one include root so
# that every include names its layer: "core/...", "framework/...".
function(quelt_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

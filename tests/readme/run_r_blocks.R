# Runs every ```r block of a Markdown file, in order, in one session, as a
# user pastes them: visible values are printed, a line that fails or warns
# stops the run naming it (vignette() only warns when it finds nothing).  A vignette() asked for must resolve to its built file.
#   Rscript run_r_blocks.R README.md
args <- commandArgs(trailingOnly = TRUE)
lines <- readLines(args[[1]])
fences <- grep("^```", lines)
opening <- fences[grepl("^```r\\s*$", lines[fences])]
if (!length(opening)) stop("no ```r block in ", args[[1]])
opened <- character(0)
options(browser = function(url) opened <<- c(opened, url)) # no browser here: record what would open
env <- globalenv()
for (start in opening) {
  end <- fences[fences > start][1L]
  code <- lines[(start + 1L):(end - 1L)]
  exprs <- parse(text = code, keep.source = TRUE)
  for (i in seq_along(exprs)) {
    text <- paste(as.character(attr(exprs, "srcref")[[i]]), collapse = "\n")
    cat(">", text, "\n")
    fail <- function(e) {
      cat(sprintf("FAIL: %s line %d: %s\n  %s\n", args[[1]], start + attr(exprs, "srcref")[[i]][1L], text,
                  conditionMessage(e)))
      quit(status = 1)
    }
    result <- tryCatch(withVisible(eval(exprs[[i]], env)), error = fail, warning = fail)
    if (result$visible) print(result$value)
    if (inherits(result$value, "vignette")) {
      file <- file.path(result$value$Dir, "doc", result$value$PDF)
      if (!nzchar(result$value$PDF) || !file.exists(file)) {
        cat("FAIL: the vignette has no built file:", file, "\n")
        quit(status = 1)
      }
    }
  }
}
cat(sprintf("%d R blocks of %s ran; opened: %s\n", length(opening), args[[1]], paste(opened, collapse = ", ")))

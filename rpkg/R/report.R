# The pictures of a finished call as PNG files beside its results, for a
# report or a quick look without an R session's graphics.

brenvik_report <- function(outdir, name = NULL) {
  result <- brenvik_read_results(outdir, name)
  panels <- available_panels(result)
  if (!length(panels)) stop(sprintf("'%s' holds no region and no record of a call to draw", outdir), call. = FALSE)
  prefix <- attr(result, "run")$name
  if (is.null(prefix)) prefix <- "brenvik"
  paths <- file.path(normalizePath(outdir), paste0(prefix, "_", panels, ".png"))
  for (i in seq_along(panels)) {
    png(paths[[i]], width = report_png$width, height = report_png$height, res = report_png$res)
    tryCatch(draw_panel(result, panels[[i]]), finally = dev.off())
  }
  stats::setNames(paths, panels)
}

# The command line's messages in the words of the R function that ran it: an
# R user set arguments, not options, so "--chrom-sizes FILE" reads
# 'chrom_sizes'.  An option becomes the argument of the same name (dashes as
# underscores) only where the function has one; any other stays as it is.
in_r_terms <- function(text, arguments) {
  option <- "(-[A-Za-z]/)?--([a-z][a-z0-9-]*)( (FILE|DIR|NAME|BED|N|Q|P|F)\\b)?"
  found <- gregexpr(option, text, perl = TRUE)
  regmatches(text, found) <- lapply(regmatches(text, found), function(options) {
    names <- gsub("-", "_", sub(paste0("^", option, "$"), "\\2", options, perl = TRUE), fixed = TRUE)
    ifelse(names %in% arguments, sprintf("'%s'", names), options)
  })
  text
}
